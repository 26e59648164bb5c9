/*
 * Entry point; QuillmereApp::exec runs the program and gives the exit code.
 */
#include "shell/QuillmereApp.h"

int main(int argc, char **argv)
{
    return QuillmereApp::exec(argc, argv);
}
