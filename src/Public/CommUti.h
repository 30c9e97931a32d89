#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// Stateless helpers every tool uses; no instances.
class CommUti {
public:
    CommUti() = delete;

    // --- Size texts and folder sizing ---

    // --- Junk, trash and application folder lists ---

    // --- System version, settings-list fonts and small helpers ---
};
