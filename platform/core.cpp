// placeholder until the backend lands
namespace pf {}
