// The seam between the screen model and whatever shows it. The console calls these hooks;
// the default does nothing, so a console without a terminal is a pure in-memory display.
#pragma once

namespace latfit::console {

class Console;

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Called once at the end of every public console operation (nested operations included
  // in their caller's), so an implementation can redraw just what changed.
  virtual void flush(const Console& console) { (void)console; }

  // Called by beepit before its flush.
  virtual void bell() {}
};

}  // namespace latfit::console
