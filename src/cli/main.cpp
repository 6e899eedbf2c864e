/*
 * Hands the arguments on and returns the run's status unchanged.
 */
#include "cli/run_tarnset.h"

int main(int argc, char **argv)
{
    return RunTarnset(argc, argv);
}
