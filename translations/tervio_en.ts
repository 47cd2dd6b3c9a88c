<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CBarcodeView</name>
    <message>
        <source>条码识别</source>
        <translation>Barcodes</translation>
    </message>
</context>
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
    <name>COCRView</name>
    <message>
        <source>文字识别</source>
        <translation>Text recognition</translation>
    </message>
</context>
<context>
    <name>CPicFileInfo</name>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
</context>
<context>
    <name>CSimpleView</name>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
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
<context>
    <name>FileListModel</name>
    <message>
        <source>文件名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
</context>
</TS>
