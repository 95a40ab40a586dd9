#pragma once

#include <QString>

// Marks builds other than the product build visibly.
class FlavorConfigUtil {
public:
    // Registers the run environment's name as the build flavour (start-up step 2), and lets the log
    // filter pass every level in develop builds.
    static void config();
    // The registered flavour; empty before `config`.
    static QString flavorName();
    // Whether the flavour ribbon is shown: not in the product build, and not when the debug
    // configuration is hidden.
    static bool showsBanner();
};
