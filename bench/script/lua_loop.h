#pragma once

// The Lua side of the script benchmarks: a chunk compiled once, called with
// the iteration count (an integer), a number 0 (the running sum) and integer
// zeros for its other counters, giving back its results as numbers.

#include <lua.hpp>

#include <cstdlib>
#include <vector>

namespace mirelo::bench {

class TLuaLoop {
public:
    explicit TLuaLoop(const char* source)
        : FState(luaL_newstate())
    {
        luaL_openlibs(FState);
        if (luaL_loadstring(FState, source) != LUA_OK)
            std::abort();
        lua_setglobal(FState, "loop");
    }
    TLuaLoop(const TLuaLoop&) = delete;
    TLuaLoop& operator=(const TLuaLoop&) = delete;

    std::vector<double> Run(lua_Integer iterations, int integerZeros, int results)
    {
        lua_getglobal(FState, "loop");
        lua_pushinteger(FState, iterations);
        lua_pushnumber(FState, 0);
        for (int i = 0; i < integerZeros; ++i)
            lua_pushinteger(FState, 0);
        if (lua_pcall(FState, 2 + integerZeros, results, 0) != LUA_OK)
            std::abort();
        std::vector<double> out(static_cast<size_t>(results));
        for (int i = 0; i < results; ++i)
            out[size_t(i)] = lua_tonumber(FState, i - results);
        lua_pop(FState, results);
        return out;
    }

private:
    lua_State* FState;
};

} // namespace mirelo::bench
