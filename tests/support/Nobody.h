#pragma once

#include <string>

// Mode bits bind no one when the tests run as root (as CI does). A case that needs them to
// bind runs in a death-test child that gives its fixture to uid 65534 and becomes that user.
bool runningAsRoot();
// Gives `tree` and everything in it to uid and gid 65534, then drops to them for good.
// Only in a child process: there is no way back.
void becomeNobody(const std::string &tree);
