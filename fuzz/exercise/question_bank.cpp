// Question banks: TExerQuestionList::LoadFromBuffer and LoadFromStream over any
// bytes; a bank that reads is numbered and its pictures decoded, and what we
// write of it reads back to the same bytes.

#include "fuzz_support.h"

#include "exercise/exer_questions.h"
#include "platform/bitmap.h"
#include "platform/byte_reader.h"
#include "platform/stream.h"

#include <cstdlib>

using namespace mirelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    TExerQuestionList bank;
    TByteReader r(data, size);
    if (bank.LoadFromBuffer(r)) {
        for (int32_t i = 0; i < bank.Count(); ++i) {
            TExerQuestionItem* q = bank.GetQuestion(i);
            if (q->ItemIndex != i + 1)
                std::abort();
            q->Picture();
            q->CurrentAnswer = q->Question;
            q->Check();
        }
        // What we write reads back and writes the same bytes again.
        const QByteArray again = bank.SaveToBuffer();
        TExerQuestionList copy;
        TByteReader c(again);
        if (!copy.LoadFromBuffer(c) || copy.Count() != bank.Count() || copy.SaveToBuffer() != again)
            std::abort();
    }
    TMemoryStream s(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    bank.LoadFromStream(s);
    return 0;
}

std::vector<QByteArray> MireloFuzzSeeds()
{
    fuzz::EnsureApplication();
    std::vector<QByteArray> seeds;
    TExerQuestionList bank;
    seeds.push_back(bank.SaveToBuffer());
    auto q = std::make_unique<TExerQuestionItem>();
    q->Question = QStringLiteral("What is this?");
    q->AddAnswer(QStringLiteral("a cat"));
    q->AddAnswer(QStringLiteral("con mèo"));
    q->QuesSound = 3;
    q->AnsSound = 4;
    TBitmap bm(8, 5);
    bm.Clear(0xFF808000);
    q->AddPicture(std::make_unique<TBitmap>(bm));
    bank.Add(std::move(q));
    bank.Add(std::make_unique<TExerQuestionItem>());
    seeds.push_back(bank.SaveToBuffer());
    return seeds;
}
