package skiff.test;

// The web-view plugin's bridge: records each call; a page answers callJs
// through the player's native message call.
public class WebViewBridge {
  private String callback = "";

  public void registCallBackGameObjectName(String path) {
    callback = path;
    Activity.record("registCallBackGameObjectName(String " + path + ")");
  }
  public void show(int top, int bottom, int left, int right) {
    Activity.record("show(int " + top + ", int " + bottom + ", int " + left + ", int " + right + ")");
  }
  public void loadUrl(String url) { Activity.record("loadUrl(String " + url + ")"); }
  public void close() { Activity.record("close()"); }
  public void callJs(String fun, String msg) {
    Activity.record("callJs(String " + fun + ", String " + msg + ")");
    Activity.sendMessage(callback, "OnJsCall", fun + "?" + msg);
  }
}
