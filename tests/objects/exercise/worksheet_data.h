#pragma once

// Worksheet, picture-matching and questioner data made by our own models,
// for the tests of the worksheet kinds and of the exercise holder.

#include "exercise/exer_complex.h"
#include "exercise/exer_pic_matcher.h"
#include "exercise/exer_questions.h"
#include "graphics/large_image.h"
#include "graphics/vx_dib_obj.h"
#include "platform/bitmap.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace mirelo::testing {

using Type = TExerComplexItemType;

inline std::unique_ptr<TLargeImage> SheetPicture(int32_t w, int32_t h)
{
    TBitmap bm(w, h);
    bm.Clear(0xFFF0F0F0u);
    auto picture = std::make_unique<TLargeImage>(TExerComplexModel::kStripLimit);
    picture->SplitFromBitmap(bm);
    return picture;
}

// A 200 x 300 worksheet: gaps at items 0 and 2 (answers "go", "went"), a
// tracking region "7" between them and, with three, a third gap at item 3.
inline QByteArray WorksheetData(int32_t gaps = 2)
{
    TExerComplexModel m({0, 0, 200, 100});
    m.SetPicture(SheetPicture(200, 300));
    m.AddItem({10, 10, 80, 30}, QStringLiteral("go"), Type::diEdit, 0);
    m.AddItem({10, 40, 80, 60}, QStringLiteral("7"), Type::diTrack, 0);
    if (gaps > 1)
        m.AddItem({10, 70, 80, 90}, QStringLiteral("went"), Type::diEdit, 0);
    if (gaps > 2)
        m.AddItem({10, 250, 80, 270}, QStringLiteral("came"), Type::diEdit, 0);
    return m.GetDataBuffer(100);
}

// Boxes "cat" and "dog" and a button of each word (buttons 30 x 20 at the left).
inline QByteArray PicMatchData()
{
    TExerPicMatchModel m({0, 0, 200, 100});
    m.SetPicture(SheetPicture(200, 100));
    m.AddItem({100, 10, 160, 40}, QStringLiteral("cat"), Type::diSpace, 0);
    m.AddItem({100, 50, 160, 80}, QStringLiteral("dog"), Type::diSpace, 0);
    m.AddButton(nullptr, 10, 10, QStringLiteral("cat"));
    m.AddButton(nullptr, 10, 50, QStringLiteral("dog"));
    return m.GetDataBuffer(100);
}

// Three questions behind buttons "1", "2", "3".
inline QByteArray QuestionerData()
{
    TExerQuestionerModel m({0, 0, 200, 100});
    m.SetPicture(SheetPicture(200, 100));
    auto dib = std::make_unique<TDibObject>(true);
    auto face = std::make_unique<TBitmap>(40, 20);
    face->Clear(0xFF2080C0u);
    dib->AssignBitmap(std::move(face));
    m.SetQuestionDib(std::move(dib));
    const QStringList questions {QStringLiteral("Sky?"), QStringLiteral("Cat?"), QStringLiteral("Dog?")};
    for (int32_t i = 0; i < 3; ++i) {
        m.AddButton(10 + 50 * i, 10, QString::number(i + 1));
        auto q = std::make_unique<TExerQuestionItem>();
        q->Question = questions[i];
        q->AddAnswer(QStringLiteral("yes"));
        q->QuesSound = uint32_t(40 + i);
        m.Questions().Add(std::move(q));
    }
    return m.GetDataBuffer(100);
}

} // namespace mirelo::testing
