// Column accounting of written text: a column for each printable ASCII byte
// (none for a control byte or DEL), the display width for other characters,
// and the last byte remembered. Runs are long enough to be counted in
// several steps, with the odd byte at every offset.
#include <gtest/gtest.h>

#include <string>

#include "renderer/instance_state.h"
#include "tavlo.h"
#include "terminal/render_state.h"
#include "terminal/text_writer.h"

using namespace tavlo;

namespace {

class ColumnAccounting : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(create_renderer(FORMAT_ANSI, nullptr, &renderer_), STATUS_OK); }
    void TearDown() override { renderer_->destroy(renderer_); }

    // Columns advance_column counts for `text`, from column 0.
    int32_t columns_of(const std::string &text, uint8_t *last_byte = nullptr) {
        const TerminalSettings settings = terminal_settings(RendererOptions{}, 80);
        RenderState state(renderer_->state->emitter, renderer_->state->theme, settings);
        state.line.column = 0;
        advance_column(state, text.data(), text.size());
        const int32_t column = state.line.column;
        if (last_byte != nullptr) *last_byte = state.line.last_byte;
        terminal_release(state);
        return column;
    }

    Renderer *renderer_ = nullptr;
};

TEST_F(ColumnAccounting, OddByteAtEveryOffsetOfALongRun) {
    struct Case {
        const char *name;
        std::string odd;
        int32_t odd_columns;
    };
    const Case cases[] = {
        {"space", " ", 1},         {"tilde", "~", 1},          {"unit separator", "\x1f", 0},
        {"tab", "\t", 0},          {"delete", "\x7f", 0},      {"nul", std::string(1, '\0'), 0},
        {"e acute", "\xc3\xa9", 1}, {"wide", "\xe4\xb8\xad", 2},
    };
    constexpr int kRun = 19;
    for (const Case &c : cases) {
        for (int at = 0; at <= kRun; ++at) {
            std::string text(static_cast<std::size_t>(at), 'a');
            text += c.odd;
            text.append(static_cast<std::size_t>(kRun - at), 'b');
            uint8_t last = 0;
            EXPECT_EQ(columns_of(text, &last), kRun + c.odd_columns) << c.name << " at " << at;
            EXPECT_EQ(last, static_cast<uint8_t>(text.back())) << c.name << " at " << at;
        }
    }
}

TEST_F(ColumnAccounting, PrintableRunsOfEveryLength) {
    for (int length = 0; length <= 40; ++length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(0x20 + (i * 7) % 95);
        EXPECT_EQ(columns_of(text), length) << length;
    }
}

}  // namespace
