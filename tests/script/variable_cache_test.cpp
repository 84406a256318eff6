// Variable lookups through a compiled name's cache must see every change of
// the three lists: a local variable that now hides a global one, a variable
// that went away, other lists at the same place.

#include "script/script_variables.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo {

TEST(VariableCache, FollowsEveryChangeOfTheLists)
{
    TVariableList global;
    global.AddVar(QStringLiteral("$x"), 2, 1);
    auto local = std::make_unique<TVariableList>();
    TVariableLookupCache cache;

    EXPECT_EQ(FindVariable(local.get(), &global, nullptr, QStringLiteral("$x"), cache)->Value, 1);
    // A local of that name now comes first.
    local->AddVar(QStringLiteral("$X"), 2, 2);
    EXPECT_EQ(FindVariable(local.get(), &global, nullptr, QStringLiteral("$x"), cache)->Value, 2);
    // Not found is remembered too, and forgotten when the name appears. (A
    // cache belongs to one name.)
    TVariableLookupCache cacheY;
    EXPECT_EQ(FindVariable(local.get(), &global, nullptr, QStringLiteral("$y"), cacheY), nullptr);
    global.AddVar(QStringLiteral("$y"), 2, 9);
    EXPECT_EQ(FindVariable(local.get(), &global, nullptr, QStringLiteral("$y"), cacheY)->Value, 9);
    local->FreeAll();
    EXPECT_EQ(FindVariable(local.get(), &global, nullptr, QStringLiteral("$x"), cache)->Value, 1);
    global.FreeAll();
    EXPECT_EQ(FindVariable(local.get(), &global, nullptr, QStringLiteral("$x"), cache), nullptr);

    // Another list, even one made where a freed list lived, is searched anew.
    global.AddVar(QStringLiteral("$x"), 2, 3);
    EXPECT_EQ(FindVariable(local.get(), &global, nullptr, QStringLiteral("$x"), cache)->Value, 3);
    local.reset();
    auto other = std::make_unique<TVariableList>();
    other->AddVar(QStringLiteral("$x"), 2, 4);
    EXPECT_EQ(FindVariable(other.get(), &global, nullptr, QStringLiteral("$x"), cache)->Value, 4);
    TVariableList app;
    app.AddVar(QStringLiteral("$z"), 2, 5);
    TVariableLookupCache cacheZ;
    EXPECT_EQ(FindVariable(other.get(), &global, nullptr, QStringLiteral("$z"), cacheZ), nullptr);
    EXPECT_EQ(FindVariable(other.get(), &global, &app, QStringLiteral("$z"), cacheZ)->Value, 5);
}

} // namespace mirelo
