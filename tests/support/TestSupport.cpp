// The test world grows here.
namespace fivefold_test {}
