// The library's content is its Qt resources; this unit only gives it a symbol.
namespace tervio::resources {
int Anchor()
{
    return 0;
}
} // namespace tervio::resources
