// Procedure records: writing and reading back, the text forms, refusals of
// records that do not fit, and cut-short records.

#include "engine/script_runner.h"
#include "engine/testing/recording_runner.h"
#include "engine/vx_procedures.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace mirelo {

namespace {

std::unique_ptr<TProcedureInfo> MakeProc(const QString& name, uint8_t returnType, const QString& body,
                                         std::vector<TProcedureParam> params = {})
{
    auto proc = std::make_unique<TProcedureInfo>();
    proc->piName = name;
    proc->piReturnType = returnType;
    proc->piParams = std::move(params);
    if (!body.isEmpty())
        proc->piMacro = std::make_unique<TMacroList>(body);
    return proc;
}

QByteArray RecordOf(const TProcedureInfo& proc)
{
    TMemoryStream f;
    proc.Write(f);
    return f.Bytes();
}

// Reads back a record made by RecordOf. The first byte must be the 254 marker and is consumed
// here, because Read starts after it. The check after Read fails if any bytes of the record are
// left unread.
std::unique_ptr<TProcedureInfo> ReadBack(const QByteArray& record, TScriptRunner* runner)
{
    TMemoryStream f(record);
    EXPECT_EQ(f.ReadU8(), 254);
    auto proc = std::make_unique<TProcedureInfo>();
    proc->Read(f, runner);
    EXPECT_EQ(f.Position(), f.Size());
    return proc;
}

} // namespace

TEST(Procedures, RecordRoundTripsWithAndWithoutRunner)
{
    // The body mixes a CR LF line break, characters above 255 and one Latin-1 character, so the
    // round trip covers each kind of character the writer handles.
    const QString body = QStringLiteral("Set $r := $a + 1\r\nShow Ball \x1EA0\x1EA1 caf\xE9");
    auto proc = MakeProc(QStringLiteral("AddOne"), 2, body,
                         {{QStringLiteral("$a"), 2}, {QStringLiteral("$name"), 3}});
    const QByteArray record = RecordOf(*proc);

    testing::TRecordingRunner runner;
    // Each record is read once with a runner and once with nullptr. Both reads must give the same
    // fields and decoded body, and must write back the same bytes.
    for (TScriptRunner* r : {static_cast<TScriptRunner*>(&runner), static_cast<TScriptRunner*>(nullptr)}) {
        auto back = ReadBack(record, r);
        EXPECT_EQ(back->piName, QStringLiteral("AddOne"));
        ASSERT_EQ(back->piParams.size(), 2u);
        EXPECT_EQ(back->piParams[1].Name, QStringLiteral("$name"));
        EXPECT_EQ(back->piParams[1].Type, 3);
        EXPECT_EQ(back->piReturnType, 2);
        ASSERT_TRUE(back->piMacro);
        EXPECT_EQ(back->piMacro->Decode(), body);
        // Written again, the same bytes.
        EXPECT_EQ(RecordOf(*back), record);
    }
}

TEST(Procedures, RecordLayoutAndBlankBody)
{
    auto proc = MakeProc(QStringLiteral("P"), 0, QString());
    const QByteArray record = RecordOf(*proc);
    // 254, name "P" (N = 2), no parameters, Sub, body " " (N = 2).
    const QByteArray expected = QByteArray::fromHex("fe" "0200" "5000" "0000" "00" "0200" "2000");
    EXPECT_EQ(record, expected);
    auto back = ReadBack(record, nullptr);
    EXPECT_FALSE(back->piMacro);
    EXPECT_EQ(back->BodyText(), QStringLiteral(" "));
}

TEST(Procedures, BodyThatDoesNotCompileLeavesNoMacro)
{
    // This body is expected not to compile under the recording runner. Reading then leaves piMacro
    // null instead of throwing.
    auto proc = MakeProc(QStringLiteral("Bad"), 0, QStringLiteral("!fail here"));
    testing::TRecordingRunner runner;
    auto back = ReadBack(RecordOf(*proc), &runner);
    EXPECT_FALSE(back->piMacro);
}

TEST(Procedures, TextForms)
{
    auto func = MakeProc(QStringLiteral("Sum"), 3, QStringLiteral("A\r\nB"),
                         {{QStringLiteral("$x"), 2}, {QStringLiteral("$y"), 3}});
    // The expected text maps return type 2 to Number and 3 to String. A nonzero return type gives
    // a Function with a ": type" suffix and an EndFunction closer. Each body line is indented by
    // two spaces.
    EXPECT_EQ(func->Declaration(), QStringLiteral("Function Sum ($x Number, $y String) : String"));
    EXPECT_EQ(func->Decode(),
              QStringLiteral("Function Sum ($x Number, $y String) : String\r\n  A\r\n  B\r\nEndFunction"));
    auto sub = MakeProc(QStringLiteral("Go"), 0, QString());
    EXPECT_EQ(sub->Declaration(), QStringLiteral("Sub Go"));
    // The stored blank body, a single space, gets the two-space indent, so the middle line is
    // three spaces.
    EXPECT_EQ(sub->Decode(), QStringLiteral("Sub Go\r\n   \r\nEndSub"));
}

TEST(Procedures, TooLongTextIsRefusedAndNothingIsWritten)
{
    // Characters above 255 grow to "&#n#" when escaped: 20,000 of them need
    // far more than 65,535 bytes.
    auto proc = MakeProc(QStringLiteral("Long"), 0, QString(20000, QChar(0x1EA0)));
    TMemoryStream f;
    // Write must throw before emitting any byte, so after a refused write the stream is still
    // empty.
    EXPECT_THROW(proc->Write(f), EWriteError);
    EXPECT_EQ(f.Size(), 0);
    // Exactly 65,534 characters still fit.
    auto fits = MakeProc(QStringLiteral("Fits"), 0, QString(65534, QLatin1Char('x')));
    auto back = ReadBack(RecordOf(*fits), nullptr);
    EXPECT_EQ(back->BodyText().size(), 65534);
}

TEST(Procedures, CutShortRecordRaisesAtEveryLength)
{
    auto proc = MakeProc(QStringLiteral("Cut"), 2, QStringLiteral("Body"), {{QStringLiteral("$p"), 2}});
    const QByteArray record = RecordOf(*proc);
    // Every proper prefix is tried, from the marker alone up to one byte short of the full record.
    // After the marker is skipped, Read must throw EReadError, never return a partly filled
    // procedure.
    for (qsizetype n = 1; n < record.size(); ++n) {
        TMemoryStream f(record.left(n));
        f.ReadU8();
        TProcedureInfo back;
        EXPECT_THROW(back.Read(f, nullptr), EReadError) << "length " << n;
    }
    // A parameter count larger than the bytes left is refused at once.
    TMemoryStream f(QByteArray::fromHex("0200" "5000" "ffff" "00"));
    TProcedureInfo back;
    EXPECT_THROW(back.Read(f, nullptr), EReadError);
}

TEST(Procedures, ListLookupCloneAndWrite)
{
    TProcedureList list;
    list.Add(MakeProc(QStringLiteral("Alpha"), 0, QStringLiteral("x")));
    list.Add(MakeProc(QStringLiteral("Beta"), 2, QStringLiteral("y")));
    list.Add(MakeProc(QStringLiteral("alpha"), 2, QStringLiteral("z")));
    // Lookups ignore case and also filter by kind. GetProc returns the Sub "Alpha" at index 0 and
    // GetFunc returns the function "alpha" at index 2, though both names match "ALPHA".
    EXPECT_EQ(list.GetProc(QStringLiteral("ALPHA")), list.GetItem(0));
    EXPECT_EQ(list.GetFunc(QStringLiteral("ALPHA")), list.GetItem(2));
    EXPECT_EQ(list.GetFunc(QStringLiteral("Gamma")), nullptr);
    EXPECT_EQ(list.IndexOf(list.GetItem(1)), 1);
    EXPECT_EQ(list.GetItem(3), nullptr);

    auto clone = list.GetItem(1)->Clone();
    EXPECT_EQ(RecordOf(*clone), RecordOf(*list.GetItem(1)));
    // The clone writes identical bytes yet holds its own macro list, not a shared pointer.
    EXPECT_NE(clone->piMacro.get(), list.GetItem(1)->piMacro.get());

    TMemoryStream f;
    list.Write(f);
    // The list writes its items' records back to back in index order, with nothing in between.
    EXPECT_EQ(f.Bytes(), RecordOf(*list.GetItem(0)) + RecordOf(*list.GetItem(1)) + RecordOf(*list.GetItem(2)));

    list.DeleteProc(0);
    // An out-of-range index is ignored, so only the first delete removes an item and Beta moves to
    // index 0.
    list.DeleteProc(7);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0)->piName, QStringLiteral("Beta"));
}

} // namespace mirelo
