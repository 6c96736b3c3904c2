/*
 * The process entry point: it hands control to run, which never returns.
 */
#include "run.hpp"

int main() { tallybook::run(); }
