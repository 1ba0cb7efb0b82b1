// The simulated programmer board and target chip live in this library.
namespace zel::sim {
int SimulatorRevision() { return 1; }
} // namespace zel::sim
