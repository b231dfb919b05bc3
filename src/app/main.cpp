// tenmori: the desktop client of the online storage and backup service.
#include "app/ClientProgram.h"

int main(int argc, char** argv) { return tenmori::runClientProgram(argc, argv); }
