// The places a game looks for its disks after the command line and the
// remembered paths, while a disk is still missing.
#pragma once
#include <string>

#include "host/app/host.h"

// "<pref>disks/": every image in it is offered as if given on the command
// line.
std::string sdl_places_folder();
// Offers the images of the disks folder, then the game's shipped disk from
// the program's own folder and from "<that folder>/../share/nuvaris/",
// each only while some disk is missing.
void sdl_places_offer(SdlReport report);
