// Registers the classes of Recorder.h; included by exactly one source file per test executable.
CORVEL_TYPE_FIELDS(SceneTestsNs::Recorder, "Tests.Recorder", Corvel::Component)
{
    fields.Add("m_Tag", &SceneTestsNs::Recorder::m_Tag)
        .Add("m_Count", &SceneTestsNs::Recorder::m_Count)
        .Add("m_Values", &SceneTestsNs::Recorder::m_Values);
}
CORVEL_TYPE_FIELDS(SceneTestsNs::Plain, "Tests.Plain", Corvel::Component)
{
    fields.Add("m_Number", &SceneTestsNs::Plain::m_Number);
}
