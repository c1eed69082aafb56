<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<!-- The trace widget's texts have no Simplified Chinese of their own and show in English;
     its zoom prompts are written in Chinese and shown as written in both languages. -->
<context>
    <name>Plotter</name>
    <message><source>Revocation</source><translation type="unfinished"></translation></message>
    <message><source>Recover</source><translation type="unfinished"></translation></message>
    <message><source>Fast Fourier Transform</source><translation type="unfinished"></translation></message>
    <message><source>Failed to calculate the FFT 
Please Turn on the X-Axis measurement</source><translation type="unfinished"></translation></message>
    <message><source>Save  Wave Image</source><translation type="unfinished"></translation></message>
    <message><source>Succeed Save Wave Image </source><translation type="unfinished"></translation></message>
    <message><source>Failed to save wave image!</source><translation type="unfinished"></translation></message>
</context>
</TS>
