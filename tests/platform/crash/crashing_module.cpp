// A shared module whose functions fault, loaded by the crash tests to show
// that the module of a fault is named.
extern "C" {

int zimra_test_read_null() {
    volatile int* p = nullptr;
    return *p;
}

using zimra_test_fn = void (*)();

void zimra_test_call_null() {
    volatile zimra_test_fn fn = nullptr;
    fn();
}

}  // extern "C"
