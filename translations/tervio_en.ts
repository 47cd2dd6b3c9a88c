<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CBarcodeView</name>
    <message>
        <source>条码识别</source>
        <translation>Barcodes</translation>
    </message>
    <message>
        <source>条码类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>条码字符串</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>条码列表</source>
        <translation>Barcode list</translation>
    </message>
    <message>
        <source>复制条码字符串</source>
        <translation>Copy the code&apos;s content</translation>
    </message>
    <message>
        <source>条码菜单</source>
        <translation>Barcode menu</translation>
    </message>
    <message>
        <source>正在查找条码……</source>
        <translation>Looking for codes…</translation>
    </message>
    <message>
        <source>未发现条码</source>
        <translation>No codes found</translation>
    </message>
</context>
<context>
    <name>CCommonWnd</name>
    <message>
        <source>水平滚动条</source>
        <translation>Horizontal scroll bar</translation>
    </message>
    <message>
        <source>垂直滚动条</source>
        <translation>Vertical scroll bar</translation>
    </message>
</context>
<context>
    <name>CConsentDlg</name>
    <message>
        <source>本机上的一个程序</source>
        <translation>A program on this computer</translation>
    </message>
    <message>
        <source>%1 想使用文档摄像头。</source>
        <translation>%1 wants to use the document camera.</translation>
    </message>
    <message>
        <source>%1 想读取读卡器上的身份证。</source>
        <translation>%1 wants to read the identity card on the reader.</translation>
    </message>
    <message>
        <source>允许一次(&amp;O)</source>
        <translation>Allow &amp;once</translation>
    </message>
    <message>
        <source>始终允许(&amp;A)</source>
        <translation>&amp;Always allow</translation>
    </message>
    <message>
        <source>允许(&amp;A)</source>
        <translation>&amp;Allow</translation>
    </message>
    <message>
        <source>拒绝(&amp;R)</source>
        <translation>&amp;Refuse</translation>
    </message>
</context>
<context>
    <name>CExplorerListView</name>
    <message>
        <source>文件列表</source>
        <translation>File list</translation>
    </message>
</context>
<context>
    <name>CExplorerTreeView</name>
    <message>
        <source>文件夹</source>
        <translation>Folders</translation>
    </message>
    <message>
        <source>无法删除</source>
        <translation>Cannot delete</translation>
    </message>
    <message>
        <source>“%1”是保存文件夹，不能在这里删除。</source>
        <translation>&quot;%1&quot; is the save folder and cannot be deleted here.</translation>
    </message>
</context>
<context>
    <name>CFileOperation</name>
    <message>
        <source>“%1”：目标文件夹不存在</source>
        <translation>&quot;%1&quot;: the destination folder does not exist</translation>
    </message>
    <message>
        <source>“%1”：找不到该项目</source>
        <translation>&quot;%1&quot;: the item cannot be found</translation>
    </message>
    <message>
        <source>“%1”：不能把文件夹放进它自己里面</source>
        <translation>&quot;%1&quot;: a folder cannot be put inside itself</translation>
    </message>
    <message>
        <source>正在移动…</source>
        <translation>Moving…</translation>
    </message>
    <message>
        <source>正在复制…</source>
        <translation>Copying…</translation>
    </message>
    <message>
        <source>正在删除…</source>
        <translation>Deleting…</translation>
    </message>
    <message>
        <source>正在重命名…</source>
        <translation>Renaming…</translation>
    </message>
    <message>
        <source>确实要把“%1”移到回收站吗？</source>
        <translation>Are you sure you want to move &quot;%1&quot; to the trash?</translation>
    </message>
    <message>
        <source>确实要永久性地删除“%1”吗？</source>
        <translation>Are you sure you want to permanently delete &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>确实要把这 %1 项移到回收站吗？</source>
        <translation>Are you sure you want to move these %1 items to the trash?</translation>
    </message>
    <message>
        <source>确实要永久性地删除这 %1 项吗？</source>
        <translation>Are you sure you want to permanently delete these %1 items?</translation>
    </message>
    <message>
        <source>确认删除</source>
        <translation>Confirm delete</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>无法完成操作</source>
        <translation>Cannot complete the operation</translation>
    </message>
    <message>
        <source>以下项目未能处理：</source>
        <translation>These items could not be processed:</translation>
    </message>
    <message>
        <source>……还有 %1 项</source>
        <translation>…and %1 more</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CIDCardDlg</name>
    <message>
        <source>有一张卡无法读取，已放到一边；其后的卡照常读取。</source>
        <translation>A card could not be read and has been set aside; the cards after it are read as usual.</translation>
    </message>
    <message>
        <source>身份证</source>
        <translation>ID card</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>性别</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>民族</source>
        <translation>Ethnic group</translation>
    </message>
    <message>
        <source>出生年</source>
        <translation>Year of birth</translation>
    </message>
    <message>
        <source>出生月</source>
        <translation>Month of birth</translation>
    </message>
    <message>
        <source>出生日</source>
        <translation>Day of birth</translation>
    </message>
    <message>
        <source>住址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>公民身份号码</source>
        <translation>ID number</translation>
    </message>
    <message>
        <source>签发机关</source>
        <translation>Issuing authority</translation>
    </message>
    <message>
        <source>有效期限</source>
        <translation>Valid period</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export picture</translation>
    </message>
    <message>
        <source>JPEG 图片 (*.jpg)</source>
        <translation>JPEG pictures (*.jpg)</translation>
    </message>
    <message>
        <source>照片</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>图片未能导出：%1
%2</source>
        <translation>The picture could not be exported: %1
%2</translation>
    </message>
    <message>
        <source>二代证读卡器</source>
        <translation>ID Card Reader</translation>
    </message>
    <message>
        <source>加载动态库失败</source>
        <translation>The card reader library could not be loaded</translation>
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
    <message>
        <source>识别结果</source>
        <translation>Recognition result</translation>
    </message>
    <message>
        <source>所选图片还没有识别结果，未导出文件。</source>
        <translation>The selected picture has no recognition result yet; no file was exported.</translation>
    </message>
    <message>
        <source>文件未能写入：%1
请检查该文件夹是否可写、磁盘是否已满。</source>
        <translation>The file could not be written: %1
Check that the folder is writable and the disk is not full.</translation>
    </message>
    <message>
        <source>正在识别“%1”中的文字……</source>
        <translation>Recognising the text in &quot;%1&quot;…</translation>
    </message>
    <message>
        <source>所选图片的文字还在识别中，请在识别完成后再导出。</source>
        <translation>The text of the selected picture is still being recognised; export it once recognition is done.</translation>
    </message>
</context>
<context>
    <name>COPtionDlg</name>
    <message>
        <source>保存路径</source>
        <translation>Save folder</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>端口必须是1024到65535之间的数字。</source>
        <translation>The port must be a number from 1024 to 65535.</translation>
    </message>
</context>
<context>
    <name>CPDFDlg</name>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>生成</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>文件列表</source>
        <translation>File list</translation>
    </message>
    <message>
        <source>正在生成 PDF 文档……</source>
        <translation>Creating the PDF document…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在生成 PDF 文档</source>
        <translation>Creating the PDF document</translation>
    </message>
    <message>
        <source>PDF 文档未能写入：%1
请检查该文件夹是否可写、磁盘是否已满。</source>
        <translation>The PDF document could not be written: %1
Check that the folder is writable and the disk is not full.</translation>
    </message>
    <message>
        <source>PDF 文档生成器</source>
        <translation>PDF Composer</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>Original size</translation>
    </message>
    <message>
        <source>A4</source>
        <translation>A4</translation>
    </message>
    <message>
        <source>Letter</source>
        <translation>Letter</translation>
    </message>
    <message>
        <source>按分辨率</source>
        <translation>By resolution</translation>
    </message>
    <message>
        <source>图片和 PDF 文档 (*.bmp *.tif *.tiff *.jpeg *.jpg *.png *.pdf);;图片 (*.bmp *.tif *.tiff *.jpeg *.jpg *.png);;PDF 文档 (*.pdf)</source>
        <translation>Pictures and PDF documents (*.bmp *.tif *.tiff *.jpeg *.jpg *.png *.pdf);;Pictures (*.bmp *.tif *.tiff *.jpeg *.jpg *.png);;PDF documents (*.pdf)</translation>
    </message>
    <message>
        <source>PDF 文档 (*.pdf)</source>
        <translation>PDF documents (*.pdf)</translation>
    </message>
    <message>
        <source>页面大小</source>
        <translation>Page size</translation>
    </message>
</context>
<context>
    <name>CPdfPreview</name>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
</context>
<context>
    <name>CPicFileInfo</name>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>文件大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>修改时间</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>创建时间</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>访问时间</source>
        <translation>Accessed</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>位深</source>
        <translation>Bits</translation>
    </message>
    <message>
        <source>色彩模式</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>文件和图片属性</source>
        <translation>File and picture properties</translation>
    </message>
</context>
<context>
    <name>CQDirPane</name>
    <message>
        <source>文件夹窗格</source>
        <translation>Folder pane</translation>
    </message>
</context>
<context>
    <name>CQExplorerView</name>
    <message>
        <source>资源视图</source>
        <translation>File view</translation>
    </message>
    <message>
        <source>分隔条</source>
        <translation>Divider</translation>
    </message>
    <message>
        <source>图片属性</source>
        <translation>Picture properties</translation>
    </message>
</context>
<context>
    <name>CQPicProperty</name>
    <message>
        <source>图片属性</source>
        <translation>Picture properties</translation>
    </message>
</context>
<context>
    <name>CQToolBar</name>
    <message>
        <source>工具栏</source>
        <translation>Tool bar</translation>
    </message>
</context>
<context>
    <name>CSavedNotice</name>
    <message>
        <source>保存通知</source>
        <translation>Saved file notice</translation>
    </message>
    <message>
        <source>已保存的文件</source>
        <translation>Saved file</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>打开保存的文件</source>
        <translation>Open the saved file</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open containing folder</translation>
    </message>
    <message>
        <source>关闭通知</source>
        <translation>Close the notice</translation>
    </message>
    <message>
        <source>已保存：%1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>没有能打开“%1”的程序</source>
        <translation>No program can open "%1"</translation>
    </message>
    <message>
        <source>无法打开文件夹“%1”</source>
        <translation>The folder "%1" cannot be opened</translation>
    </message>
</context>
<context>
    <name>CShutterKeyButton</name>
    <message>
        <source>请按键…</source>
        <translation>Press a key…</translation>
    </message>
    <message>
        <source>按下要用来拍照的键或脚踏开关</source>
        <translation>Press the key or foot pedal that is to take photographs</translation>
    </message>
    <message>
        <source>当前拍照键：%1</source>
        <translation>Current shutter key: %1</translation>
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
    <name>CTervioApp</name>
    <message>
        <source>您已经运行了本软件！</source>
        <translation>Tervio is already running.</translation>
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
    <name>CThumNailPane</name>
    <message>
        <source>缩略图栏</source>
        <translation>Thumbnail bar</translation>
    </message>
</context>
<context>
    <name>CThumbnailView</name>
    <message>
        <source>缩略图</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <source>无法删除</source>
        <translation>Cannot delete</translation>
    </message>
    <message>
        <source>“%1”未能移到回收站，仍保留在原处。</source>
        <translation>&quot;%1&quot; could not be moved to the trash and is still where it was.</translation>
    </message>
    <message>
        <source>%1 张图片</source>
        <translation>Pictures: %1</translation>
    </message>
    <message>
        <source>，已选中 %1</source>
        <translation>, selected: %1</translation>
    </message>
</context>
<context>
    <name>CToolOCR</name>
    <message>
        <source>文字识别工具栏</source>
        <translation>Text recognition tool bar</translation>
    </message>
</context>
<context>
    <name>CVideoControl</name>
    <message>
        <source>照片保存进度</source>
        <translation>Photo saving progress</translation>
    </message>
    <message>
        <source>照片保存中：%1</source>
        <translation>Saving photos: %1</translation>
    </message>
</context>
<context>
    <name>CVideoCtrlPage</name>
    <message>
        <source>拍摄设置</source>
        <translation>Capture settings</translation>
    </message>
</context>
<context>
    <name>CVideoDialog</name>
    <message>
        <source>视频预览</source>
        <translation>Video preview</translation>
    </message>
    <message>
        <source>图像获取</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>退出全屏模式请按ESC或者双击鼠标</source>
        <translation>Press Esc or double-click to leave full screen</translation>
    </message>
    <message>
        <source>拍照提示</source>
        <translation>Photo notice</translation>
    </message>
    <message>
        <source>调整窗口大小</source>
        <translation>Resize the window</translation>
    </message>
</context>
<context>
    <name>CVideoOptionPage</name>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
</context>
<context>
    <name>CVideoPropertyPage</name>
    <message>
        <source>视频属性</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>%1自动</source>
        <translation>%1: auto</translation>
    </message>
</context>
<context>
    <name>CXWinBar</name>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximize</translation>
    </message>
</context>
<context>
    <name>CaptureSession</name>
    <message>
        <source>没有拍到照片：摄像头没有画面</source>
        <translation>No photo taken: the camera shows no picture</translation>
    </message>
    <message>
        <source>照片没有保存：磁盘已满</source>
        <translation>Photo not saved: the disk is full</translation>
    </message>
    <message>
        <source>照片没有保存：保存文件夹不存在</source>
        <translation>Photo not saved: the save folder does not exist</translation>
    </message>
    <message>
        <source>照片没有保存：没有写入保存文件夹的权限</source>
        <translation>Photo not saved: no permission to write to the save folder</translation>
    </message>
    <message>
        <source>照片没有保存：没有可用的文件名</source>
        <translation>Photo not saved: no free file name is left</translation>
    </message>
    <message>
        <source>照片没有保存：文件无法写入</source>
        <translation>Photo not saved: the file cannot be written</translation>
    </message>
</context>
<context>
    <name>CaptureActivity</name>
    <message>
        <source>录像 %1</source>
        <translation>Recording %1</translation>
    </message>
    <message>
        <source>连拍 %1 张，%2 秒后拍下一张</source>
        <translation>Burst: %1 taken, next in %2 s</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>生成</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>移除文件</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>导出图片</source>
        <translation>Export picture</translation>
    </message>
    <message>
        <source>连拍</source>
        <translation>Burst</translation>
    </message>
    <message>
        <source>停止连拍</source>
        <translation>Stop burst</translation>
    </message>
    <message>
        <source>录像</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>停止录像</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Take photo</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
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
        <source>双面拍照</source>
        <translation>Both sides</translation>
    </message>
    <message>
        <source>摄像头切换</source>
        <translation>Switch camera</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>框选</source>
        <translation>Select area</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>自动切边</source>
        <translation>Auto crop</translation>
    </message>
    <message>
        <source>自动抓拍</source>
        <translation>Auto capture</translation>
    </message>
    <message>
        <source>去底色</source>
        <translation>Remove background</translation>
    </message>
    <message>
        <source>书本模式</source>
        <translation>Book mode</translation>
    </message>
    <message>
        <source>保存目录</source>
        <translation>Save folder</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>拍照保存目录名</source>
        <translation>Photo folder</translation>
    </message>
    <message>
        <source>录像保存目录名</source>
        <translation>Video folder</translation>
    </message>
    <message>
        <source>命名方式</source>
        <translation>Naming</translation>
    </message>
    <message>
        <source>奇数命名方式</source>
        <translation>Odd numbers</translation>
    </message>
    <message>
        <source>偶数命名方式</source>
        <translation>Even numbers</translation>
    </message>
    <message>
        <source>整数命名方式</source>
        <translation>All numbers</translation>
    </message>
    <message>
        <source>日期命名方式</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>图片打开方式</source>
        <translation>Open with</translation>
    </message>
    <message>
        <source>系统默认工具</source>
        <translation>Default program</translation>
    </message>
    <message>
        <source>Sorel编辑器</source>
        <translation>Sorel editor</translation>
    </message>
    <message>
        <source>文字识别语言选择</source>
        <translation>OCR language</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>图片格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>图片质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>颜色模式</source>
        <translation>Color mode</translation>
    </message>
    <message>
        <source>定时拍
照间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>录像大小</source>
        <translation>Video size</translation>
    </message>
    <message>
        <source>录像格式</source>
        <translation>Video format</translation>
    </message>
    <message>
        <source>录像质量</source>
        <translation>Video quality</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>清晰度</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>色度</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>伽马</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>白平衡</source>
        <translation>White balance</translation>
    </message>
    <message>
        <source>曝光</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>默认值</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>页面大小</source>
        <translation>Page size</translation>
    </message>
    <message>
        <source>拍照键</source>
        <translation>Shutter key</translation>
    </message>
    <message>
        <source>网页调用</source>
        <translation>Web pages may use the camera</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>允许的网站</source>
        <translation>Allowed sites</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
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
<context>
    <name>FileTransfer</name>
    <message>
        <source>“%1”：无法复制设备或套接字文件</source>
        <translation>&quot;%1&quot;: device and socket files cannot be copied</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Canceled</translation>
    </message>
    <message>
        <source>“%1”：%2</source>
        <translation>&quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>FreedesktopTrash</name>
    <message>
        <source>回收站中同名的项目太多</source>
        <translation>Too many items of the same name in the trash</translation>
    </message>
    <message>
        <source>“%1”：无法使用回收站</source>
        <translation>&quot;%1&quot;: the trash cannot be used</translation>
    </message>
</context>
<context>
    <name>OcrExport</name>
    <message>
        <source>导出文本文档</source>
        <translation>Export as text</translation>
    </message>
    <message>
        <source>导出txt文本</source>
        <translation>Export text</translation>
    </message>
    <message>
        <source>文本(*.txt)</source>
        <translation>Text (*.txt)</translation>
    </message>
    <message>
        <source>导出WORD</source>
        <translation>Export to Word</translation>
    </message>
    <message>
        <source>导出WORD档</source>
        <translation>Export a Word document</translation>
    </message>
    <message>
        <source>WORD档(*.rtf)</source>
        <translation>Word document (*.rtf)</translation>
    </message>
    <message>
        <source>导出EXCEL</source>
        <translation>Export to Excel</translation>
    </message>
    <message>
        <source>导出EXCEL档</source>
        <translation>Export an Excel workbook</translation>
    </message>
    <message>
        <source>EXCEL档(*.xls)</source>
        <translation>Excel workbook (*.xls)</translation>
    </message>
</context>
<context>
    <name>OcrLanguageTable</name>
    <message>
        <source>简体中文</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>繁体中文</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>英文</source>
        <translation>English</translation>
    </message>
    <message>
        <source>德文</source>
        <translation>German</translation>
    </message>
    <message>
        <source>俄文</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>西班牙文</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>法文</source>
        <translation>French</translation>
    </message>
    <message>
        <source>日文</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>韩文</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>希腊语</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>阿拉伯语</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>芬兰</source>
        <translation>Finnish</translation>
    </message>
</context>
<context>
    <name>OptionRules</name>
    <message>
        <source>%1不能为空。</source>
        <translation>%1 must not be empty.</translation>
    </message>
    <message>
        <source>%1不能是“%2”。</source>
        <translation>%1 cannot be &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>%1不能包含“/”。</source>
        <translation>%1 cannot contain &quot;/&quot;.</translation>
    </message>
    <message>
        <source>%1不能包含空字符。</source>
        <translation>%1 cannot contain a null character.</translation>
    </message>
    <message>
        <source>%1太长：最多 %2 字节。</source>
        <translation>%1 is too long: at most %2 bytes.</translation>
    </message>
    <message>
        <source>保存目录的路径太长：最多 %1 字节。</source>
        <translation>The save folder&apos;s path is too long: at most %1 bytes.</translation>
    </message>
    <message>
        <source>请选择保存目录。</source>
        <translation>Please choose a save folder.</translation>
    </message>
    <message>
        <source>保存目录无法创建：%1</source>
        <translation>The save folder cannot be created: %1</translation>
    </message>
    <message>
        <source>保存目录不可写入：%1</source>
        <translation>The save folder is not writable: %1</translation>
    </message>
    <message>
        <source>“%1”已存在，但不是文件夹。</source>
        <translation>&quot;%1&quot; exists but is not a folder.</translation>
    </message>
</context>
<context>
    <name>VideoOptionLists</name>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>Black &amp; white</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>Grayscale</translation>
    </message>
    <message>
        <source>彩色</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>高质量</source>
        <translation>High</translation>
    </message>
    <message>
        <source>清晰</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>一般</source>
        <translation>Normal</translation>
    </message>
</context>
</TS>
