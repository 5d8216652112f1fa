#pragma once

#include <QString>

#include <functional>
#include <string>

#include <sys/types.h>

namespace tova::test {

// The user a permission test runs as. A suite run by the administrator (as CI runs it) may write
// anything, so a test of read-only files and folders gives up those rights in a child process and
// runs there as "nobody" (65534). A suite run by an ordinary user stays that user in the child.
struct UnprivilegedUser {
    uid_t uid = 0;
    gid_t gid = 0;
    bool dropsRights = false;  // the suite runs as the administrator and the child becomes "nobody"
};
UnprivilegedUser unprivilegedUser();

// What a child process found wrong: each failed check adds a line; empty when everything held.
class ChildChecks {
public:
    void expect(bool ok, const std::string& what);
    template <typename A, typename B>
    void expectEq(const A& actual, const B& expected, const std::string& what) {
        expect(actual == expected, what);
    }
    const std::string& failures() const { return failures_; }

private:
    std::string failures_;
};

// Runs `body` in a child process as the unprivileged user (supplementary groups dropped, then the
// group, then the user) and answers the child's failures, or why the child did not finish (a signal,
// an exit without a report). An empty answer means every check in the child held:
//     EXPECT_EQ(runUnprivileged([&](ChildChecks& c) { c.expect(…, "…"); }), "");
// The child shares the test's memory as it stood at the fork and ends with _exit, so nothing it does
// reaches the parent but the files it leaves and the report.
std::string runUnprivileged(const std::function<void(ChildChecks&)>& body);

// A temporary folder owned by the unprivileged user and reachable by it (made under the test's
// temporary folder where every folder above lets others pass, else under /tmp), removed with
// everything in it at the end. Files the test makes as the administrator belong to the unprivileged
// user only after give().
class UnprivilegedFolder {
public:
    UnprivilegedFolder();
    ~UnprivilegedFolder();
    UnprivilegedFolder(const UnprivilegedFolder&) = delete;
    UnprivilegedFolder& operator=(const UnprivilegedFolder&) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    QString path(const QString& relative) const;
    // Writes a file (making its folders), owned by the unprivileged user, with the given mode.
    void file(const QString& relative, const QByteArray& bytes, mode_t mode = 0644) const;
    // Makes a folder (and those above it), owned by the unprivileged user.
    void folder(const QString& relative, mode_t mode = 0755) const;
    // Hands a file or folder (not what it holds) to the unprivileged user.
    void give(const QString& relative) const;
    // Sets a file's or folder's mode.
    void chmod(const QString& relative, mode_t mode) const;

private:
    QString path_;
};

// Makes the system's check of the right to write a file (faccessat) fail with EPERM for this process
// and its children, as a sandbox that refuses the call does. For a child process only. False when the
// filter could not be set.
bool refuseTheWriteCheck();

}  // namespace tova::test
