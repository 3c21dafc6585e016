// Velmora: the saved-game editor for Championship Manager 2 (Enhanced, 97/98).
//   velmora [--game DIR] [--slot N] [--screenshot PATH [--page N]]
#include "ui/start_program.hpp"

int main(int argc, char** argv) { return velmora::startProgram(argc, argv); }
