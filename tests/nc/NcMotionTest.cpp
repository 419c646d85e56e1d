/*
 * Checks the moves that an analyzer reports to a listener while it loads a text. MovesOf()
 * attaches a RecordingListener, loads the text and returns a line of text for each move, which the
 * tests compare whole. Unlike the recorded path, this report includes rapids, gives millimetres
 * and keeps fractions.
 */
#include "NcTestText.h"

#include "nc/NcMotion.h"

#include <sstream>

namespace {

using nc_test::FreshModalState;

// Writes each move as "kind line start -> end [@ centre]" in millimetres.
class RecordingListener : public nc::NcMotionListener {
public:
    void OnMotion(const nc::NcMotion& m) override {
        // Indexed by the value of NcMotionKind, so the names must stay in the order of that enum.
        static const char* const kNames[] = {"rapid", "cut", "cw", "ccw"};
        std::ostringstream out;
        out << kNames[static_cast<int>(m.Kind)] << " " << m.Line << " " << m.StartX << ","
            << m.StartY << "," << m.StartZ << " -> " << m.EndX << "," << m.EndY << "," << m.EndZ;
        if (m.Kind == nc::NcMotionKind::ArcClockwise ||
            m.Kind == nc::NcMotionKind::ArcCounterClockwise)
            out << " @ " << m.CentreX << "," << m.CentreY;
        Moves.push_back(out.str());
    }
    std::vector<std::string> Moves;
};

// Both setters come before LoadText(), because the moves are reported during the load.
std::vector<std::string> MovesOf(const std::string& text, std::int32_t firstLine = 1) {
    RecordingListener listener;
    nc::NcAnalyzer analyzer;
    analyzer.SetMotionListener(&listener);
    analyzer.SetFirstLine(firstLine);
    analyzer.LoadText(text.data(), text.size());
    EXPECT_FALSE(analyzer.Fault().Found) << analyzer.Fault().Message;
    return listener.Moves;
}

TEST_F(FreshModalState, ListenerHearsEveryMoveInMillimetres) {
    EXPECT_EQ(MovesOf("G00 X1 Y2 Z3\r\nG01 Z-0.5 F300\r\n\r\nX10\r\n"),
              (std::vector<std::string>{"rapid 1 0,0,0 -> 1,2,3", "cut 2 1,2,3 -> 1,2,-0.5",
                                        "cut 4 1,2,-0.5 -> 10,2,-0.5"}));
}

TEST_F(FreshModalState, ListenerConvertsInches) {
    EXPECT_EQ(
        MovesOf("G20\nG00 X1\nG01 Y0.5\n"),
        (std::vector<std::string>{"rapid 2 0,0,0 -> 25.4,0,0", "cut 3 25.4,0,0 -> 25.4,12.7,0"}));
}

TEST_F(FreshModalState, ListenerTellsArcsWithTheirCentre) {
    EXPECT_EQ(
        MovesOf("G00 X10 Y0\nG03 X0 Y10 I-10 J0\n"),
        (std::vector<std::string>{"rapid 1 0,0,0 -> 10,0,0", "ccw 2 10,0,0 -> 0,10,0 @ 0,0"}));
    EXPECT_EQ(MovesOf("G00 X0 Y0\nG02 X0 Y0 I2.5 J-1\n")[1], "cw 2 0,0,0 -> 0,0,0 @ 2.5,-1");
}

TEST_F(FreshModalState, ListenerCountsLinesOfTheFile) {
    // Lone CR, CR LF and LF each end one line; blocks after ";" share a line.
    EXPECT_EQ(MovesOf("X1\rX2\r\nX3;X4\n\nX5\n", 3),
              (std::vector<std::string>{"cut 3 0,0,0 -> 1,0,0", "cut 4 1,0,0 -> 2,0,0",
                                        "cut 5 2,0,0 -> 3,0,0", "cut 5 3,0,0 -> 4,0,0",
                                        "cut 7 4,0,0 -> 5,0,0"}));
}

// At 50 path units to the millimetre, 100,200,50 is reported as 2,4,1. Blocks without a move, like
// F600, report nothing.
TEST_F(FreshModalState, ListenerFollowsTheMachinesOwnMoves) {
    // !ZZ values are path units; the move starts where the last one ended.
    EXPECT_EQ(MovesOf("G00 X1\n!ZZ100,200,50;\n!ZZ0,0,0;\nF600\n!VB1;\n"),
              (std::vector<std::string>{"rapid 1 0,0,0 -> 1,0,0", "cut 2 1,0,0 -> 2,4,1",
                                        "cut 3 2,4,1 -> 0,0,0"}));
}

TEST_F(FreshModalState, NoListenerNoChange) {
    const std::string text = "G00 X1\nG01 X2 Y3\n";
    RecordingListener listener;
    nc::NcAnalyzer heard;
    heard.SetMotionListener(&listener);
    heard.LoadText(text.data(), text.size());
    // Loaded second, from the state the first load left. The text sets its own modes and ends at
    // the same X and Y, so the points can still be compared.
    auto plain = nc_test::Loaded(text);
    ASSERT_EQ(heard.PointCount(), plain->PointCount());
    EXPECT_EQ(heard.X()[0], plain->X()[0]);
    EXPECT_EQ(heard.Y()[0], plain->Y()[0]);
}

} // namespace
