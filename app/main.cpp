#include "app/Project.h"
#include "platform/Program.h"

int main(int argc, char** argv) {
    return lc::RunProgram(argc, argv, lc::Project());
}
