// A cleared machine for chipset tests, with the log lines it produced.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/interp.h"

inline std::vector<std::string> fixture_log;

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage_ = std::make_unique<Machine>();
        m = amiga_init(storage_.get());
        interp_init(m);
        fixture_log.clear();
        m->log = [](const char* text) { fixture_log.emplace_back(text); };
    }

    // How many log lines equal text.
    static int logged(const std::string& text) {
        int n = 0;
        for (const auto& line : fixture_log) n += line == text;
        return n;
    }

    Machine* m = nullptr;

private:
    std::unique_ptr<Machine> storage_;
};
