package skiff.test;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

// The Java side of the native methods: records each call with its Java types.
public class Activity {
  public static Object currentActivity = new Activity();
  private static final List<String> calls = new ArrayList<>();

  public static native void sendMessage(String object, String method, String text);

  static void record(String call) { calls.add(call); }

  public static String drain() {
    String s = String.join(";", calls);
    calls.clear();
    return s;
  }

  public void login() {
    calls.add("login()");
    sendMessage("SDKAdapter", "OnMessage", "LOGIN_SUCCEED|u1|extra");
  }
  public void logout() { calls.add("logout()"); }
  public void exit() { calls.add("exit()"); }
  public void purchase(String json) { calls.add("purchase(String " + json + ")"); }
  public void upload(String json, int type) { calls.add("upload(String " + json + ", int " + type + ")"); }
  public void setTDEvent(String v) { calls.add("setTDEvent(String " + v + ")"); }
  public void setTDAccount(String v) { calls.add("setTDAccount(String " + v + ")"); }
  public void setTDServer(String v) { calls.add("setTDServer(String " + v + ")"); }
  public void setTDName(String v) { calls.add("setTDName(String " + v + ")"); }
  public void setTDLevel(int v) { calls.add("setTDLevel(int " + v + ")"); }
  public void setTDReward(String f, int v) { calls.add("setTDReward(String " + f + ", int " + v + ")"); }
  public void setTDConsume(String f, int v) { calls.add("setTDConsume(String " + f + ", int " + v + ")"); }
  public void copyText(String v) { calls.add("copyText(String " + v + ")"); }
  public byte[] loadAsset(String path) {
    calls.add("loadAsset(String " + path + ")");
    if (path.equals("boom")) throw new IllegalStateException("no asset service");
    if (path.startsWith("missing")) return null;
    return ("bytes of " + path).getBytes(StandardCharsets.UTF_8);
  }
}
