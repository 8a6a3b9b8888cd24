// SPDX-License-Identifier: GPL-2.0-or-later
// vantorel-convert: the program's engines for scripts.
#include "cli/cli.h"

int main(int argc, char** argv) { return vantorel::cli::RunProgram(argc, argv); }
