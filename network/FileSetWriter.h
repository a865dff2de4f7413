#pragma once
#include <string>
#include <vector>

class CFileSystemOps;

// What the recovery of an interrupted file set replacement came to.
struct FileSetRecovery {
    enum Outcome { kNothing, kCompleted, kRolledBack, kFailed };
    Outcome outcome = kNothing;
    std::string text;  // for the user (without a program prefix); empty with kNothing
};

// Replaces the settings files of one network all or none, also when the program is killed or
// the power fails part-way:
//  1. a journal beside the network file names every file, in the state "staged";
//  2. the files' present bytes go into a new backup set, their new bytes into a temporary file
//     beside each (suffix kTempSuffix), all flushed;
//  3. the journal is replaced by one in the state "commit";
//  4. the temporary files are renamed over their targets, and the journal is removed.
// Recover() finishes what a killed run left: a commit journal is carried out (every new file was
// on the disk before it was written), a staged one is undone. The backup folder keeps the last
// kBackupsKept sets; Undo() puts the newest back through the same journal and drops it.
class CFileSetWriter {
public:
    CFileSetWriter(CFileSystemOps& ops, const std::string& networkPath);

    // oldBytes are what the file holds now, kept in the backup.
    void Add(const std::string& path, const std::string& newBytes, const std::string& oldBytes);
    // The files and folders that cannot be written, one line each; Commit() writes nothing then.
    std::vector<std::string> Refusals() const;
    // True when every file holds its new bytes. Otherwise Error() says what failed and
    // Changed() lists the files that hold their new bytes all the same (none when nothing was
    // replaced; some only when a rename failed, and then the next Recover() completes the set).
    bool Commit();
    const std::string& Error() const { return m_error; }
    const std::vector<std::string>& Changed() const { return m_changed; }

    // Completes or rolls back a replacement the journal of networkPath shows unfinished.
    static FileSetRecovery Recover(const std::string& networkPath, CFileSystemOps& ops);
    // Puts the files of the newest backup set back as they were before that replacement, all or
    // none, and drops the set. False with *error (nothing written) when there is no set, a file
    // changed since or cannot be written; *restored lists the files put back.
    static bool Undo(const std::string& networkPath, CFileSystemOps& ops, std::vector<std::string>* restored,
                     std::string* error);

    static std::string JournalPath(const std::string& networkPath);
    static std::string BackupFolder(const std::string& networkPath);

    // The suffix of the temporary files.
    static const char* const kTempSuffix;
    static const int kBackupsKept;

private:
    struct Item {
        std::string path;
        std::string newBytes;
        std::string oldBytes;
    };

    CFileSystemOps& m_ops;
    std::string m_networkPath;
    std::vector<Item> m_items;
    std::vector<std::string> m_changed;
    std::string m_error;
};
