#include "app/Project.h"
#include "desktop/Program.h"

int main(int argc, char** argv) {
    return lc::runProgram(argc, argv, lc::Project());
}
