// `tavesk update`: fetches Japan Post's two files, checks them, builds the dictionary into a new
// edition folder and switches DIR/current to it (update/EditionFolders.h). Any failure before the
// switch leaves current as it was; a run killed at any point leaves at most a scratch folder that
// the next run removes.
#pragma once

#include <string>

#include "update/Download.h"

// Japan Post's download pages, where both files are published monthly.
constexpr const char* kOfficialAreaUrl =
    "https://www.post.japanpost.jp/zipcode/dl/kogaki/zip/ken_all.zip";
constexpr const char* kOfficialOfficeUrl =
    "https://www.post.japanpost.jp/zipcode/dl/jigyosyo/zip/jigyosyo.zip";

// The share of the current edition's codes that a new edition may drop without --force.
constexpr double kMaxDroppedShare = 0.01;

struct UpdateOptions {
    // "" for the official URLs; else a URL or a folder holding ken_all.zip and jigyosyo.zip.
    std::string m_strSource;
    std::string m_strInto;
    int m_nKeep = 3;
    bool m_bForce = false;  // accept an edition older than current, or one dropping many codes
    // The change list the build uses ("" for the one built into the program, see m_bNoChanges).
    std::string m_strChanges;
    bool m_bNoChanges = false;
    CDownloadLimits m_limits;
};

// Runs an update, printing what it did on standard output and why it failed on standard error;
// the exit status: 0 switched or already current, 1 failed (current as it was).
int RunUpdate(const UpdateOptions& options);
// Points current back at the edition before it: 0, or 1 when there is none.
int RunRollback(const std::string& into);
