/*
 * Copies the process arguments into strings and returns run's result as exit status.
 */
#include <string>
#include <vector>

#include "src/app/lib.h"

int main(int argc, char** argv) { return tessaro::run(std::vector<std::string>(argv, argv + argc)); }
