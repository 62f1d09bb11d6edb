// More files than the queue holds, handed to it in loads of at most 1,000:
// the window queues the next load when the current one is done.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zimra {

class QueueLoads {
public:
    // Takes every file; the first load is taken with Next.
    void Reset(std::vector<std::string> files);
    // The next files, at most `count`, in order.
    std::vector<std::string> Next(size_t count);
    bool HasMore() const { return next_ < files_.size(); }
    size_t Remaining() const { return files_.size() - next_; }

private:
    std::vector<std::string> files_;
    size_t next_ = 0;
};

}  // namespace zimra
