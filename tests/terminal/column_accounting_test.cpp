// Column accounting of written text: a column for each printable ASCII byte
// (none for a control byte or DEL), the display width for other characters,
// and the last byte remembered. Runs are long enough to be counted in
// several steps, with the odd byte at every offset.
#include <gtest/gtest.h>

#include <string>

#include "core/emitter.h"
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

    // Columns and last byte after each byte is written alone with
    // put_char, and after the same bytes are counted by advance_column.
    void expect_put_char_counts_as_advance_column(const std::string &bytes) {
        const TerminalSettings settings = terminal_settings(RendererOptions{}, 0);
        std::string out;
        const Sink sink{&out, [](void *user, const void *bytes, std::size_t length) {
                            static_cast<std::string *>(user)->append(static_cast<const char *>(bytes), length);
                            return 0;
                        }};
        const BoundSink bound(renderer_->state->emitter, &sink);
        RenderState written(renderer_->state->emitter, renderer_->state->theme, settings);
        RenderState counted(renderer_->state->emitter, renderer_->state->theme, settings);
        for (const char c : bytes) {
            ASSERT_EQ(put_char(written, static_cast<uint8_t>(c)), Result::ok);
            advance_column(counted, &c, 1);
            EXPECT_EQ(written.line.column, counted.line.column) << "byte " << int{static_cast<uint8_t>(c)};
            EXPECT_EQ(written.line.last_byte, counted.line.last_byte) << "byte " << int{static_cast<uint8_t>(c)};
        }
        terminal_release(written);
        terminal_release(counted);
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

// A byte written alone takes the columns advance_column gives it: one for
// printable ASCII, none for a control byte or DEL, and a byte from 0x80 up
// counted as a lone byte of a character.
TEST_F(ColumnAccounting, PutCharCountsEachByteAsAdvanceColumnDoes) {
    std::string every_byte;
    for (int c = 0; c < 256; ++c) {
        if (c != '\n') every_byte += static_cast<char>(c);
    }
    expect_put_char_counts_as_advance_column(every_byte);
    expect_put_char_counts_as_advance_column("caf\xc3\xa9 \xe4\xb8\xad\x7f\x1f~ ");
}

}  // namespace
