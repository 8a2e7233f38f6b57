#pragma once

// Reads what the chain of the history is checked against (core/HistoryChain.h)
// from a project file: every entry, every row's and every first stored
// record's digests, and the state of the triggers that keep the history.

#include <string>
#include <vector>

#include "core/HistoryChain.h"
#include "storage/FirebirdSession.h"

namespace zemvalkorta {

// Every current row and every first stored record, as a begin entry lists them.
RowDigestList ReadRowDigestList(FirebirdSession& session);

// Oldest first; empty when the project keeps no history or no digests yet.
std::vector<ChainEntry> ReadChainEntries(FirebirdSession& session);

StoredState ReadStoredState(FirebirdSession& session);

// In the session's open transaction.
IntegrityReport VerifyHistory(FirebirdSession& session);

// In an attachment and a read-only transaction of its own, beside whatever
// else holds the file in this process: the window's check after an open.
// Throws DatabaseError when the file cannot be read.
IntegrityReport VerifyProjectFile(const std::string& path);

}  // namespace zemvalkorta
