// The case table: every case a setup that carries the tool must pass.
#pragma once

#include <cstddef>

#include "trial.h"

struct KitCase {
    const char *name;
    // Its moments, ' ' between: where the checks of the shell may run.
    const char *moments;
    const char *summary;
    // False once the trial has a verdict other than passed.
    bool (*run)(Trial &trial);
};

extern const KitCase KIT_CASES[];
extern const size_t KIT_CASE_COUNT;

const KitCase *FindKitCase(const std::string &name);

// Readies the world, runs the case and leaves nothing of the setup behind.
CaseResult RunKitCase(const KitCase &kitCase, const Description &description, const KitConduit &conduit,
                      const std::string &work, const std::string &moments);
