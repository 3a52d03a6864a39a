#include "platform/file_error.h"
#include "support/scripted_prompter.h"

#include <cerrno>
#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace quillet {
namespace {

// The two joined messages are written out in full, broken at other places than the program's
// joins, so a blank lost or doubled at any join fails the exact match in the table test.
const std::string kCollisionMessage =
    "Renaming the file will result in two files with the same name on the same directory.  "
    "Please, change the prefix FILE NAME, STARTING NUMBER or INCREMENT VALUE to avoid TARGET "
    "FILES within the range of SOURCE FILES!";

const std::string kEndOfFileMessage = "This file has a nonstandard end-of-file marker, or an "
                                      "attempt was made to read beyond the end-of-file marker";

struct MessageCase
{
    std::int32_t code;
    std::string message;
};

const MessageCase kMessageTable[] = {
    {68, "That device appears unavailable."},
    {71, "Insert a disk in the drive and close the door."},
    {57, "Internal disk error."},
    {61, "Disk is full."},
    {64, "That filename is illegal."},
    {52, "That filename is illegal."},
    {76, "That path doesn't exist'."},
    {54, "Can't open your file for that type of access."},
    {55, "This file is already open."},
    {58, kCollisionMessage},
    {62, kEndOfFileMessage},
};

class FileErrorTest : public testing::Test
{
protected:
    static PendingError pending(std::int32_t code)
    {
        return PendingError{code, EIO, "UNTITLED0001.TXT"};
    }

    ScriptedPrompter m_prompter;
};

TEST_F(FileErrorTest, EveryKnownCodeShowsItsMessageOnce)
{
    for (const auto& c : kMessageTable) {
        SCOPED_TRACE(c.code);
        m_prompter.clear();
        EXPECT_EQ(fileErrorMessage(c.code), c.message);
        EXPECT_EQ(showFileError(pending(c.code), m_prompter), 0);
        ASSERT_EQ(m_prompter.shown().size(), 1u);
        EXPECT_EQ(m_prompter.shown()[0].title, "DISK ERROR");
        EXPECT_EQ(m_prompter.shown()[0].text, c.message);
        EXPECT_EQ(m_prompter.shown()[0].style, 48);
    }
}

TEST_F(FileErrorTest, UnknownCodesAnswerThreeAndShowNothing)
{
    for (std::int32_t code : {0, 53, 70, -1, 58 + 65536, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(fileErrorMessage(code));
        EXPECT_EQ(showFileError(pending(code), m_prompter), 3);
    }
    EXPECT_TRUE(m_prompter.shown().empty());
}

TEST_F(FileErrorTest, EveryWayOfClosingTheBoxCountsAsOk)
{
    // OK, Enter, Esc and the close box each come back as some answer; none is a refusal.
    for (int answer : {kAnswerOk, 0, 2, -1, 7}) {
        SCOPED_TRACE(answer);
        m_prompter.answerNext(answer);
        EXPECT_EQ(showFileError(pending(58), m_prompter), 0);
    }
    EXPECT_EQ(m_prompter.shown().size(), 5u);
}

TEST_F(FileErrorTest, BoxThatCannotBeShownAnswersThree)
{
    m_prompter.answerNext(std::nullopt);
    EXPECT_EQ(showFileError(pending(76), m_prompter), 3);
    // the next call is independent of the failed one
    EXPECT_EQ(showFileError(pending(76), m_prompter), 0);
    EXPECT_EQ(m_prompter.shown().size(), 2u);
}

} // namespace
} // namespace quillet
