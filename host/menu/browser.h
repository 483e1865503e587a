// The menu's file browser, in place of the system's file dialogs: folders
// and the files that match what is being chosen, one or several files, a
// name field, and the last folder remembered in settings.ini. It posts the
// same action events the dialogs would.
#pragma once
#include <string>

#include "host/menu/menu_state.h"

// Opens the browser for mode (index: the disk row of an import): states in
// the preference folder's states folder, disks in the remembered folder,
// else the home folder.
void menu_browse(MenuState* s, MenuBrowse mode, int index);
// Shows folder; a folder that cannot be read leaves the browser where it
// was, with an error note. True when it is shown.
bool menu_browser_list(MenuState* s, const std::string& folder);
// Whether a file name matches what mode chooses (by extension, any case).
bool menu_browser_match(MenuBrowse mode, const std::string& name);
// Enter on entry i: a folder opens, a file is chosen.
void menu_browser_activate(MenuState* s, int i);
// The main button: the typed name, else the selected files, else the file
// under the cursor. Posts the actions and closes the browser when done.
void menu_browser_confirm(MenuState* s);
void menu_browser_up(MenuState* s);
