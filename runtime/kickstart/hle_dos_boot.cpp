// The dos boot: the Initial CLI that runs S:Startup-Sequence.
#include "runtime/amiga.h"
#include "runtime/kickstart/hle_libs.h"

void hle_dos_boot(Machine* m) { amiga_fatal(m, "the dos boot sequence is not built yet"); }
void hle_dos_cli_return(Machine* m) { amiga_fatal(m, "the dos boot sequence is not built yet"); }
