#pragma once

namespace tenmori {

// Puts a stand-in in place of a seam's current instance for as long as it
// lives, then puts the previous one back. A seam class provides
//   static Seam& current();          the installed instance, else the real one
//   static Seam* install(Seam* s);   installs s (null: the real one again) and
//                                    returns the one it replaced (null: the real one)
//
//   RecordingPrompter prompter;
//   ScopedPrompter installed(prompter);   // = ScopedSeam<Prompter>
//
// Install and remove on the GUI thread, while no worker uses the seam.
template <class Seam>
class ScopedSeam {
public:
    explicit ScopedSeam(Seam& replacement) : previous_(Seam::install(&replacement)) {}
    ~ScopedSeam() { Seam::install(previous_); }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Seam* previous_;
};

}  // namespace tenmori
