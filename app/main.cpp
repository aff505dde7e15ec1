/*
 * Passes the command line and the project description to runProgram.
 */
#include "app/Project.h"
#include "core/StandardDescriptors.h"
#include "desktop/Program.h"

LC_OPEN_STANDARD_DESCRIPTORS_FIRST

int main(int argc, char** argv) {
    return lc::runProgram(argc, argv, lc::Project());
}
