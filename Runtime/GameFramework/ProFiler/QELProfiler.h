#pragma once
/// A counter of nested profiling samples: `m_currLevel` is the nesting depth, `m_sampleLevel` the
/// number of open samples inside the profile level (-1: every depth).

namespace QEL {

class QELProfiler
{
public:
    static void SetProfileLevel(int level) noexcept { m_profileLevel = level; }
    static void BeginSample(const char* name) noexcept;
    static void BeginFirstSample(const char* name) noexcept { BeginSample(name); }
    static void EndSample() noexcept;
    static void EndFirstSample() noexcept { EndSample(); }

    [[nodiscard]] static int GetProfileLevel() noexcept { return m_profileLevel; }
    [[nodiscard]] static int GetCurrentLevel() noexcept { return m_currLevel; }
    [[nodiscard]] static int GetSampleLevel() noexcept { return m_sampleLevel; }
    /// Back to the start state (tests).
    static void Reset() noexcept
    {
        m_profileLevel = -1;
        m_currLevel = 0;
        m_sampleLevel = 0;
    }

private:
    static inline int m_profileLevel = -1;
    static inline int m_currLevel = 0;
    static inline int m_sampleLevel = 0;
};

inline void QELProfiler::BeginSample(const char* name) noexcept
{
    (void)name;
    ++m_currLevel;
    if (m_profileLevel < 0 || m_profileLevel >= m_currLevel)
        ++m_sampleLevel;
}

inline void QELProfiler::EndSample() noexcept
{
    if (m_sampleLevel >= m_currLevel)
        --m_sampleLevel;
    --m_currLevel;
}

} // namespace QEL
