// The folder `tavesk update` keeps its dictionaries in (default /var/lib/tavesk):
//
//   current -> 2026-05-29     a symlink, switched by renaming a new one over it
//   2026-05-29/               one folder an edition: PostCode.idx, PostCode.dat, and diff.tsv
//   2025-12-26/                 (what changed from the edition it replaced, as `tavesk diff`)
//   download/                 the source files of the last update and what identified them
//   .lock                     held by the running update
//   .work-XXXXXX/             a running update's scratch; left by one that was killed, removed
//                             by the next
//
// Readers open DIR/current/PostCode.idx; a switch never changes a folder they may have open.
#pragma once

#include <optional>
#include <string>
#include <vector>

constexpr const char* kDefaultUpdateFolder = "/var/lib/tavesk";
constexpr const char* kCurrentLink = "current";
constexpr const char* kDownloadFolder = "download";

// Whether name is an edition folder's name: YYYY-MM-DD.
bool IsEditionName(const std::string& name);
// The edition folders of root that hold both files, ascending.
std::vector<std::string> ListEditions(const std::string& root);
// The edition root/current leads to, or nullopt when there is none.
std::optional<std::string> CurrentEdition(const std::string& root);
// Points root/current at edition atomically: a new symlink renamed over the old one, the folder
// synced. Empty, or why it failed (current left as it was).
std::string SwitchCurrent(const std::string& root, const std::string& edition);
// Removes the oldest edition folders beyond `keep`, never the current one; returns the names
// removed.
std::vector<std::string> PruneEditions(const std::string& root, int keep);

// Syncs a file or folder to disk; false when it could not be.
bool SyncPath(const std::string& path);
// Writes text to path whole: a temporary file synced and renamed over it. Empty, or why not.
std::string WriteFileAtomically(const std::string& path, const std::string& text);
// The whole of a small file, or "" when it cannot be read.
std::string ReadSmallFile(const std::string& path);
