<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CMainTool</name>
    <message>
        <source>主工具栏</source>
        <translation>Main tool bar</translation>
    </message>
    <message>
        <source>打开工作目录</source>
        <translation>Open the work folder</translation>
    </message>
    <message>
        <source>左旋</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>右旋</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>影像采集</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>PDF合成</source>
        <translation>Make a PDF</translation>
    </message>
    <message>
        <source>二代身份证读卡器</source>
        <translation>ID card reader</translation>
    </message>
    <message>
        <source>工作区域切换</source>
        <translation>Switch workspace</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>CTervioDlg</name>
    <message>
        <source>Lumo影像扫描仪软件</source>
        <translation>Lumo Document Scanner</translation>
    </message>
    <message>
        <source>窗口菜单</source>
        <translation>Window menu</translation>
    </message>
</context>
</TS>
