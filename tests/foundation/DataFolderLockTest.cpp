#include "TestSupport.h"
#include "TwDataFolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using testing_support::TempDir;

TEST(DataFolderLock, OneHolderAtATimeAndTheOtherLearnsWho) {
    const TempDir data;
    std::optional<TwDataFolderLock> first(std::in_place, data.path());
    ASSERT_TRUE(first->held()) << first->message();
    EXPECT_TRUE(std::filesystem::exists(data / TwDataFolderLock::kFileName));

    // A second holder in this process opens the file anew and so competes too.
    const TwDataFolderLock second(data.path(), 100ms);
    EXPECT_EQ(second.status(), TwDataFolderLock::Status::Busy);
    EXPECT_EQ(second.holder(), ::getpid());
    EXPECT_EQ(second.message(),
              "The data folder is in use by another Folioset (process " + std::to_string(::getpid()) + ").");

    first.reset();
    const TwDataFolderLock third(data.path(), 0ms);
    EXPECT_TRUE(third.held());
}

TEST(DataFolderLock, AHolderThatEndsWithoutReleasingFreesTheLock) {
    const TempDir data;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exits without running destructors, as a crashed process would.
        const auto* lock = new TwDataFolderLock(data.path());
        ::_exit(lock->held() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(TwDataFolderLock(data.path(), 0ms).held());
}

TEST(DataFolderLock, AFolderThatCannotHoldTheFileFails) {
    const TempDir data;
    testing_support::writeFile(data / "file", "not a folder");
    const TwDataFolderLock lock(data / "file" / "inside", 0ms);
    EXPECT_EQ(lock.status(), TwDataFolderLock::Status::Failed);
    EXPECT_NE(lock.message().find("cannot open the lock file"), std::string::npos) << lock.message();
}
