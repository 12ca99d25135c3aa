// What a file carries besides its owner, group and mode: extended attributes (its ACL among them) and
// flags. A new file stands in for an old one only when it carries exactly the same.
#pragma once

#include <string>
#include <sys/stat.h>

// Gives `replacement` the extended attributes and flags of the file `name` in `folder`, and takes off
// those it has and that file has not (such as an ACL inherited from the folder). False when the two
// cannot be made the same, or `replacement` no longer has the mode of `target`: the file is then
// written in place.
bool TakeOnIdentity(int replacement, int folder, const std::string& name, const struct stat& target);
