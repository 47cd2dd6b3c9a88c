// A library in the reader library's place that lacks UCommand1.
extern "C" __attribute__((visibility("default"))) int RdCardSomethingElse()
{
    return 0;
}
