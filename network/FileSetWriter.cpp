#include "network/FileSetWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "model/FileIo.h"
#include "network/NetworkFile.h"
#include "platform/FileSystemOps.h"

namespace fs = std::filesystem;

const char* const CFileSetWriter::kTempSuffix = ".syncing";
const int CFileSetWriter::kBackupsKept = 5;

namespace {

const char kJournalHead[] = "linksmith file set journal";
const char kJournalEnd[] = "end";
const char kManifestHead[] = "linksmith file set backup";
const char kManifestName[] = "manifest";
const char kSyncedSuffix[] = ".synced";

// The journal: which files are being replaced, how far it got, and the backup set it belongs to.
struct Journal {
    bool undo = false;    // putting a backup set back, not a sync
    bool commit = false;  // every new file is on the disk: carry it out
    std::string backup;   // the backup set's folder
    std::vector<std::string> files;
};

std::string FolderOf(const std::string& path) {
    const fs::path folder = fs::u8path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.u8string();
}

std::string ErrnoText(int error) { return std::strerror(error ? error : EIO); }

// The file a path names, symbolic links followed: a link is kept and its file replaced.
bool Resolve(const std::string& path, std::string* resolved) {
    std::error_code ec;
    const fs::path p = fs::canonical(fs::u8path(path), ec);
    if (ec) return false;
    *resolved = p.u8string();
    return true;
}

// Writes bytes to a new file and flushes it (unless told not to); the file gets the permissions of
// permissionsOf.
bool WriteFlushed(CFileSystemOps& ops, const std::string& path, const std::string& bytes,
                  const std::string& permissionsOf, std::string* error, bool flush = true) {
    const int fd = ops.Open(path.c_str(), CFileSystemOps::kNewFileFlags, 0666);
    if (fd < 0) {
        *error = "cannot create " + path + ": " + ErrnoText(errno);
        return false;
    }
    if (!permissionsOf.empty()) CFileSystemOps::KeepPermissions(permissionsOf, fd);
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ops.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    ok = ok && (!flush || ops.Sync(fd) == 0);
    const int savedErrno = errno;
    ok = ops.Close(fd) == 0 && ok;
    if (!ok) {
        *error = "cannot write " + path + ": " + ErrnoText(savedErrno ? savedErrno : errno);
        ops.Remove(path.c_str());
    }
    return ok;
}

void SyncFolders(CFileSystemOps& ops, const std::vector<std::string>& files) {
    std::set<std::string> folders;
    for (const auto& f : files) folders.insert(FolderOf(f));
    for (const auto& f : folders) ops.SyncFolder(f.c_str());
}

// A journal is in force only under its own name, and only whole: it is written under a
// temporary name first, flushed, and renamed.
bool WriteJournal(CFileSystemOps& ops, const std::string& path, const Journal& j, std::string* error) {
    std::string text = std::string(kJournalHead) + "\n" + (j.undo ? "undo" : "sync") + "\n" +
                       (j.commit ? "commit" : "staged") + "\n" + j.backup + "\n";
    for (const auto& f : j.files) text += f + "\n";
    text += std::string(kJournalEnd) + "\n";
    const std::string temp = path + ".new";
    if (!WriteFlushed(ops, temp, text, "", error)) return false;
    if (ops.Rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot write " + path + ": " + ErrnoText(errno);
        ops.Remove(temp.c_str());
        return false;
    }
    ops.SyncFolder(FolderOf(path).c_str());
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A journal or a backup's list names the files it replaces: only the settings files the network
// file names now, and a backup set inside its own folder, are ever touched, whatever a damaged or
// planted list says.
std::string Foreign(const std::string& networkPath, const Journal& j) {
    CNetworkFile net;
    net.Read(networkPath, false);
    std::set<std::string> named;
    for (const auto& n : net.nodes) {
        std::string resolved;
        if (Resolve(n.path, &resolved)) named.insert(resolved);
    }
    for (const auto& f : j.files) {
        std::string resolved;
        if (!Resolve(f, &resolved) || !named.count(resolved)) return f + " is not a settings file of the network";
    }
    std::error_code ec, ec2;
    const fs::path set = fs::u8path(j.backup);
    const std::string name = set.filename().u8string();
    // weakly: a sync stopped early had not yet made the backup folder
    // (made whole first: a path that does not exist at all stays relative otherwise)
    const fs::path in = fs::weakly_canonical(fs::absolute(set.parent_path(), ec), ec);
    const fs::path own = fs::weakly_canonical(fs::absolute(fs::u8path(CFileSetWriter::BackupFolder(networkPath)), ec2), ec2);
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || ec || ec2 || in != own)
        return j.backup + " is not a backup set of the network";
    return {};
}

bool ReadJournal(const std::string& path, Journal* j) {
    std::string text;
    if (!ReadWholeFile(path, text)) return false;
    const std::vector<std::string> lines = Lines(text);
    if (lines.size() < 5 || lines[0] != kJournalHead || lines.back() != kJournalEnd) return false;
    if ((lines[1] != "sync" && lines[1] != "undo") || (lines[2] != "staged" && lines[2] != "commit")) return false;
    j->undo = lines[1] == "undo";
    j->commit = lines[2] == "commit";
    j->backup = lines[3];
    j->files.assign(lines.begin() + 4, lines.end() - 1);
    return true;
}

// The backup sets, numbered in the order they were made, oldest first.
std::vector<std::pair<long, fs::path>> BackupSets(const std::string& root) {
    std::vector<std::pair<long, fs::path>> sets;
    std::error_code ec;
    for (fs::directory_iterator it(fs::u8path(root), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().u8string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9) continue;
        sets.emplace_back(std::atol(name.c_str()), it->path());
    }
    std::sort(sets.begin(), sets.end());
    return sets;
}

void RemoveBackupSet(const std::string& set) {
    std::error_code ec;
    fs::remove_all(fs::u8path(set), ec);
    // The backup folder goes too when this was its only set.
    fs::remove(fs::u8path(set).parent_path(), ec);
}

// After the renames: the set put back by an undo goes, a sync's set stays beside the last few.
void Finish(CFileSystemOps& ops, const Journal& j, const std::string& journalPath) {
    SyncFolders(ops, j.files);
    if (j.undo) {
        RemoveBackupSet(j.backup);
    } else {
        const auto sets = BackupSets(FolderOf(j.backup));
        for (size_t i = 0; i + CFileSetWriter::kBackupsKept < sets.size(); ++i)
            RemoveBackupSet(sets[i].second.u8string());
    }
    ops.Remove(journalPath.c_str());
    ops.SyncFolder(FolderOf(journalPath).c_str());
}

void RollBack(CFileSystemOps& ops, const Journal& j, const std::string& journalPath) {
    for (const auto& f : j.files) ops.Remove((f + CFileSetWriter::kTempSuffix).c_str());
    if (!j.undo) RemoveBackupSet(j.backup);
    SyncFolders(ops, j.files);
    ops.Remove(journalPath.c_str());
    ops.SyncFolder(FolderOf(journalPath).c_str());
}

// Renames every new file still under its temporary name; false at the first rename that fails,
// with the files renamed so far in *renamed.
bool Replace(CFileSystemOps& ops, const Journal& j, std::vector<std::string>* renamed, std::string* error) {
    for (const auto& f : j.files) {
        const std::string temp = f + CFileSetWriter::kTempSuffix;
        std::error_code ec;
        if (!fs::exists(fs::u8path(temp), ec)) continue;  // renamed before the run stopped
        if (ops.Rename(temp.c_str(), f.c_str()) != 0) {
            *error = "cannot replace " + f + ": " + ErrnoText(errno);
            return false;
        }
        if (renamed) renamed->push_back(f);
    }
    return true;
}

std::vector<std::string> Refuse(const std::string& networkPath, const std::vector<std::string>& files) {
    std::vector<std::string> refusals;
    // Each folder once, however it is named ("." and its whole path are one).
    std::set<std::string> folders;
    auto addFolder = [&folders](const std::string& folder) {
        std::string resolved;
        folders.insert(Resolve(folder, &resolved) ? resolved : folder);
    };
    addFolder(FolderOf(networkPath));
    for (const auto& f : files) {
        std::string resolved;
        if (!Resolve(f, &resolved)) {
            refusals.push_back(f + ": cannot be found");
            continue;
        }
        if (!CFileSystemOps::MayWrite(resolved)) refusals.push_back(f + ": no write permission");
        addFolder(FolderOf(resolved));
    }
    const std::string backups = CFileSetWriter::BackupFolder(networkPath);
    std::error_code ec;
    if (fs::exists(fs::u8path(backups), ec)) addFolder(backups);
    for (const auto& folder : folders)
        if (!CFileSystemOps::MayWrite(folder)) refusals.push_back(folder + ": folder without write permission");
    return refusals;
}

// Stages every file's new bytes and carries the journal through to the renames. beforeCommit runs
// once every new file is on the disk (a sync makes its backup set there).
template <class BeforeCommit>
bool RunJournal(CFileSystemOps& ops, const std::string& journalPath, Journal& j, const std::vector<std::string>& bytes,
                BeforeCommit beforeCommit, std::vector<std::string>* renamed, std::string* error) {
    if (!WriteJournal(ops, journalPath, j, error)) return false;
    bool ok = true;
    for (size_t i = 0; ok && i < j.files.size(); ++i)
        ok = WriteFlushed(ops, j.files[i] + CFileSetWriter::kTempSuffix, bytes[i], j.files[i], error);
    ok = ok && beforeCommit(error);
    if (ok) SyncFolders(ops, j.files);
    j.commit = true;
    if (!ok || !WriteJournal(ops, journalPath, j, error)) {
        j.commit = false;
        RollBack(ops, j, journalPath);
        return false;
    }
    // From here on the journal completes the set, even after a failed rename.
    if (!Replace(ops, j, renamed, error)) {
        *error += "; the next network command completes the replacement";
        return false;
    }
    Finish(ops, j, journalPath);
    return true;
}

}  // namespace

CFileSetWriter::CFileSetWriter(CFileSystemOps& ops, const std::string& networkPath)
    : m_ops(ops), m_networkPath(networkPath) {}

std::string CFileSetWriter::JournalPath(const std::string& networkPath) { return networkPath + ".sync-journal"; }
std::string CFileSetWriter::BackupFolder(const std::string& networkPath) { return networkPath + ".sync-backup"; }

void CFileSetWriter::Add(const std::string& path, const std::string& newBytes, const std::string& oldBytes) {
    m_items.push_back({path, newBytes, oldBytes});
}

std::vector<std::string> CFileSetWriter::Refusals() const {
    std::vector<std::string> paths;
    for (const auto& item : m_items) paths.push_back(item.path);
    return Refuse(m_networkPath, paths);
}

bool CFileSetWriter::Commit() {
    m_changed.clear();
    m_error.clear();
    if (m_items.empty()) return true;
    const std::vector<std::string> refusals = Refusals();
    if (!refusals.empty()) {
        m_error = refusals.front();
        return false;
    }
    Journal j;
    std::vector<std::string> bytes;
    for (const auto& item : m_items) {
        j.files.emplace_back();
        Resolve(item.path, &j.files.back());
        bytes.push_back(item.newBytes);
    }
    const std::string root = BackupFolder(m_networkPath);
    const auto sets = BackupSets(root);
    // Whole, so that the journal means the same from any working folder.
    std::error_code ec;
    j.backup = fs::absolute(fs::u8path(root) / std::to_string(sets.empty() ? 1 : sets.back().first + 1), ec).u8string();

    // Each file's old bytes, a hard link where the file system has them (nothing copied), else a
    // copy. The new bytes are a copy, kept only to see whether a file changed after the sync: a
    // link would change with a file written in place. They need no flush; without them an undo
    // refuses.
    auto backUp = [this, &j](std::string* error) {
        std::error_code ec;
        fs::create_directories(fs::u8path(j.backup), ec);
        if (ec) {
            *error = "cannot create " + j.backup + ": " + ec.message();
            return false;
        }
        std::string manifest = std::string(kManifestHead) + "\n";
        for (size_t i = 0; i < m_items.size(); ++i) {
            const std::string name = std::to_string(i + 1) + "-" + fs::u8path(j.files[i]).filename().u8string();
            const fs::path old = fs::u8path(j.backup) / name;
            const fs::path synced = fs::u8path(j.backup) / (name + kSyncedSuffix);
            fs::create_hard_link(fs::u8path(j.files[i]), old, ec);
            if (ec && !WriteFlushed(m_ops, old.u8string(), m_items[i].oldBytes, "", error)) return false;
            if (!WriteFlushed(m_ops, synced.u8string(), m_items[i].newBytes, "", error, false)) return false;
            manifest += name + "\t" + j.files[i] + "\n";
        }
        return WriteFlushed(m_ops, (fs::u8path(j.backup) / kManifestName).u8string(), manifest, "", error);
    };
    std::vector<std::string> renamed;
    const bool ok = RunJournal(m_ops, JournalPath(m_networkPath), j, bytes, backUp, &renamed, &m_error);
    // The callers know the files by the paths they gave.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (ok || std::find(renamed.begin(), renamed.end(), j.files[i]) != renamed.end())
            m_changed.push_back(m_items[i].path);
    return ok;
}

FileSetRecovery CFileSetWriter::Recover(const std::string& networkPath, CFileSystemOps& ops) {
    const std::string journalPath = JournalPath(networkPath);
    // Under its temporary name a journal was never in force.
    ops.Remove((journalPath + ".new").c_str());
    std::error_code ec;
    FileSetRecovery r;
    if (!fs::exists(fs::u8path(journalPath), ec)) return r;
    Journal j;
    if (!ReadJournal(journalPath, &j)) {
        r.outcome = FileSetRecovery::kFailed;
        r.text = journalPath + ": the journal of an unfinished sync cannot be read; nothing was done";
        return r;
    }
    const std::string foreign = Foreign(networkPath, j);
    if (!foreign.empty()) {
        r.outcome = FileSetRecovery::kFailed;
        r.text = journalPath + ": nothing was done: " + foreign + " (remove the journal once the files are as they should be)";
        return r;
    }
    const std::string run = j.undo ? "an unfinished sync --undo" : "an unfinished sync";
    if (!j.commit) {
        RollBack(ops, j, journalPath);
        r.outcome = FileSetRecovery::kRolledBack;
        r.text = run + " of " + networkPath + " was rolled back: every settings file is as it was before it";
        return r;
    }
    std::string error;
    if (!Replace(ops, j, nullptr, &error)) {
        r.outcome = FileSetRecovery::kFailed;
        r.text = run + " of " + networkPath + " cannot be completed: " + error;
        return r;
    }
    Finish(ops, j, journalPath);
    r.outcome = FileSetRecovery::kCompleted;
    r.text = run + " of " + networkPath + " was completed: every file it names holds " +
             (j.undo ? "its settings from before the sync undone" : "the synced settings");
    return r;
}

bool CFileSetWriter::Undo(const std::string& networkPath, CFileSystemOps& ops, std::vector<std::string>* restored,
                          std::string* error) {
    const auto sets = BackupSets(BackupFolder(networkPath));
    if (sets.empty()) {
        *error = "no sync to undo: " + BackupFolder(networkPath) + " holds no backup";
        return false;
    }
    Journal j;
    j.undo = true;
    j.backup = sets.back().second.u8string();
    std::string manifest;
    std::vector<std::string> lines;
    if (ReadWholeFile((sets.back().second / kManifestName).u8string(), manifest)) lines = Lines(manifest);
    if (lines.empty() || lines[0] != kManifestHead) {
        *error = j.backup + ": the backup's list of files cannot be read";
        return false;
    }
    std::vector<std::string> bytes;
    std::vector<std::string> changedSince;
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t tab = lines[i].find('\t');
        std::string old, synced, now;
        const fs::path name = sets.back().second / fs::u8path(lines[i].substr(0, tab == std::string::npos ? 0 : tab));
        if (tab == std::string::npos || !ReadWholeFile(name.u8string(), old) ||
            !ReadWholeFile(name.u8string() + kSyncedSuffix, synced)) {
            *error = j.backup + ": the backup is incomplete";
            return false;
        }
        j.files.push_back(lines[i].substr(tab + 1));
        bytes.push_back(old);
        // Undoing would throw away what was saved since.
        if (!ReadWholeFile(j.files.back(), now) || now != synced) changedSince.push_back(j.files.back());
    }
    const std::string foreign = Foreign(networkPath, j);
    if (!foreign.empty()) {
        *error = j.backup + ": not undone (nothing was written): " + foreign;
        return false;
    }
    if (!changedSince.empty()) {
        *error = "changed since the last sync, so not undone (nothing was written):";
        for (const auto& f : changedSince) *error += "\n  " + f;
        return false;
    }
    const std::vector<std::string> refusals = Refuse(networkPath, j.files);
    if (!refusals.empty()) {
        *error = "cannot be written, so nothing was undone:";
        for (const auto& r : refusals) *error += "\n  " + r;
        return false;
    }
    auto nothingMore = [](std::string*) { return true; };
    return RunJournal(ops, JournalPath(networkPath), j, bytes, nothingMore, restored, error);
}
