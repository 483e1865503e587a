#include "runtime/m68k/m68k.h"
unsigned m68k_disassemble(char* buf, unsigned pc) { buf[0]=0; (void)pc; return 2; }
