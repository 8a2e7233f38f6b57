#pragma once

// Reads what the chain of the history is checked against (core/HistoryChain.h)
// from a project file: every entry, every row's and every first stored
// record's digests, and the state of the triggers that keep the history.

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/HistoryChain.h"
#include "storage/FirebirdSession.h"

namespace zemvalkorta {

// Every current row and every first stored record, as a begin entry lists them.
// With a stop flag, the reading ends with CheckStopped soon after it is set.
RowDigestList ReadRowDigestList(FirebirdSession& session, const std::atomic<bool>* stop = nullptr);

// Oldest first; empty when the project keeps no history or no digests yet.
std::vector<ChainEntry> ReadChainEntries(FirebirdSession& session);

// Thrown by a check whose stop flag was set.
class CheckStopped : public std::runtime_error {
public:
    CheckStopped() : std::runtime_error("the check was stopped") {}
};

// With a stop flag, the reading ends with CheckStopped soon after it is set.
StoredState ReadStoredState(FirebirdSession& session, const std::atomic<bool>* stop = nullptr);

// In the session's open transaction.
IntegrityReport VerifyHistory(FirebirdSession& session, const std::atomic<bool>* stop = nullptr);

// In an attachment and a read-only transaction of its own, beside whatever
// else holds the file in this process: the window's check after an open.
// Throws DatabaseError when the file cannot be read.
IntegrityReport VerifyProjectFile(const std::string& path, const std::atomic<bool>* stop = nullptr);
// ReadRowDigestList in the same way: the begin entry of a history started
// after the window showed the project.
RowDigestList ReadRowDigestListOfFile(const std::string& path, const std::atomic<bool>* stop = nullptr);

}  // namespace zemvalkorta
