/*
 * Each click handler hands the same state_ and the form itself to a pattern routine, so the
 * figures work on one shared record.
 */
#pragma once

#include "patterns/Form1Patterns.h"
#include "patterns/FormState.h"
#include "runtime/Form.h"

namespace lc {

class Form1 : public Form, public Pausable {
public:
    // Counts DelayCounter up to count; count is read once and never written.
    Status Pause(std::int32_t& count) override;

    void Load();
    void Command1_Click() { VerticalHatching(state_, *this); }
    void Command2_Click() { HorizontalHatching(state_, *this); }
    void Command3_Click() { SweepClear(state_, *this); }
    // The form goes in twice because it is also the Pausable whose Pause the ball's rightward
    // sweep calls.
    void Command4_Click() { RollingBall(state_, *this, *this); }
    void Command5_Click() { LeftDiagonals(state_, *this); }
    void Command6_Click() { RightDiagonals(state_, *this); }
    void Command7_Click() { Fan(state_, *this); }

    const Form1State& state() const { return state_; }

private:
    Form1State state_;
};

} // namespace lc
