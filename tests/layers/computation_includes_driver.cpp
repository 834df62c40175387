// Compiled against the computation layer alone, this include must fail: the driver is above it.
// Against the driver it compiles, which shows the failure is the layer's and not the file's.
#include "driver/run.hpp"

int latfit_layer_probe() {
  return latfit::driver::kNormalEnd;
}
