<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<!-- Each task window's title must read as the main window's own translation of it:
     the main window finds an open task window by comparing titles. -->
<context>
    <name>Parameter_Monitor</name>
    <message><source>Monitor</source><translation>状态监控</translation></message>
</context>
<context>
    <name>Scope</name>
    <message><source>Scope</source><translation>示波器</translation></message>
</context>
<context>
    <name>TrialRun</name>
    <message><source>Trial Run</source><translation>试运行</translation></message>
</context>
<context>
    <name>GainTuning</name>
    <message><source>Gain Tuning</source><translation>增益调整</translation></message>
</context>
</TS>
